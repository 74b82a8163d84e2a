/*
 * Renders a 32-byte digest as text by delegating to BytesToHex.
 */
#include "Sha256.h"

#include "HexText.h"

std::string Sha256ToHex(const unsigned char digest[Sha256::DigestBytes])
{
    return BytesToHex(digest, Sha256::DigestBytes);
}

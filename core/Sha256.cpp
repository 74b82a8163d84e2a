#include "Sha256.h"

#include "HexText.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace {

// Fetched once: looking the algorithm up by name for every file would cost a
// run over many small files a search of libcrypto's provider tables each time.
const EVP_MD *Algorithm()
{
    static const EVP_MD *md = [] {
        const EVP_MD *fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

} // namespace

Sha256::Sha256()
    : context(EVP_MD_CTX_new())
{
    if (!context)
        throw std::bad_alloc();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(context);
}

void Sha256::Start()
{
    if (EVP_DigestInit_ex(context, Algorithm(), nullptr) != 1)
        throw std::runtime_error("libcrypto cannot start a SHA-256 digest");
}

void Sha256::Feed(const void *data, size_t length)
{
    if (length != 0)
        EVP_DigestUpdate(context, data, length);
}

void Sha256::Finish(unsigned char digest[DigestBytes])
{
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
}

std::string Sha256ToHex(const unsigned char digest[Sha256::DigestBytes])
{
    return BytesToHex(digest, Sha256::DigestBytes);
}

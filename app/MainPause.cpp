// The pause command and the about box.
#include "Main.h"

void TForm1::MStopClick()
{
}

void TForm1::MaboutClick()
{
}

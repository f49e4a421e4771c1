// PRINT: the report of what the window shows, on one page.
#include "ui/winter.h"

void TForm1::printButtonClick() {}

// The files panel's commands: save, open and delete named scenarios.
#include "ui/winter.h"

void TForm1::filesButtonClick() {}
void TForm1::saveButtonClick() {}
void TForm1::saveButtonOkClick() {}
void TForm1::pleaseNameButtonClick() {}
void TForm1::openButtonClick() {}
void TForm1::openListBoxClick() {}
void TForm1::deleteButtonClick() {}
void TForm1::deleteListBoxClick() {}
void TForm1::Button3Click() {}

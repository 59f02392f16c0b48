// Built only by the direction test: the logon routines reach the board window through hooks, so a program
// that asks zt_accounts for the window no longer links.
#include "board/MainForm.h"

int main() { return MainForm != nullptr; }

// Built only by the direction tests: the logon routines and the office's dialogs reach the board window
// through hooks, so a program that asks zt_accounts or zt_office for the window no longer links.
#include "board/MainForm.h"

int main() { return MainForm != nullptr; }

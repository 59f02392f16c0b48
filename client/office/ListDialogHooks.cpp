/*
 * Holds the single hook set the dialogs call through; each function starts empty.
 */
#include "office/ListDialogHooks.h"

TListDialogHooks ListDialogHooks;

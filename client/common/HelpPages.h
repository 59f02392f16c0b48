#pragma once
// The program's help page and the maker's home page, opened in the desktop's browser.

#include <QString>

// The help page's file: beside the program (the build tree: help/index.html) or in the install tree
// (share/zentary/help/index.html beside the program's bin folder); empty when neither holds it.
QString HelpContentsFile(const QString &programDir);

// The help page of the running program; an error box when it is missing or nothing can open it.
void OpenHelpContents();
void OpenHelpContents(const QString &programDir);
// The help page at the section of a help context (its anchor "context-N"), or at its top for 0.
void OpenHelpContext(int context);
void OpenHelpContext(int context, const QString &programDir);
// The folder the help page is looked for from: the running program's own unless set (tests set it).
QString HelpProgramDir();
void SetHelpProgramDir(const QString &dir);
void OpenHomePage();

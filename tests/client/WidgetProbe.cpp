// Built only by the direction tests: a rule target that reaches a widget header no longer builds this.
#include <QWidget>

QWidget *probeWidget() { return nullptr; }

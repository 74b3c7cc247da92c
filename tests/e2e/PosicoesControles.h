#pragma once
// For the real-display runners: while a form runs, the screen point of every
// visible named control is written, one line "objectName x y" each, to a file
// the script reads (tests/e2e/controles.sh), so it clicks controls by name.
class QDialog;
class QString;

// Shows the form modally, rewriting the file every 150 ms until it closes.
int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo);

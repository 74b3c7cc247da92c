#pragma once
// For the real-display runners: while a form runs, the screen point of every
// visible named control is written, one line "objectName x y" each, to a file
// the script reads (tests/e2e/controles.sh), so it clicks controls by name;
// the page tabs of a visible page control are written as "aba0", "aba1", ...
class QDialog;
class QString;

// Shows the form modally, rewriting the file every 150 ms until it closes.
int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo);

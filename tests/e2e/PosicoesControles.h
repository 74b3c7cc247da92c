#pragma once
// For the real-display runners: while a form runs, the screen point of every
// visible named control is written, one line "objectName x y" each, to a file
// the script reads (tests/e2e/controles.sh), so it clicks controls by name;
// the page tabs of a visible page control are written as "aba0", "aba1", ...
//
// The file's first line, "@marca N", answers the script's marks: N marks
// set on the runner's windows (their icon name changed, a property change
// that reaches the runner after every input event the script sent before
// it) have been seen, and the events that came before each of them have
// been handled and what they changed painted before the file was written.
// The script waits for it in place of a pause after its input.
class QDialog;
class QString;

// Shows the form modally, rewriting the file every 150 ms and after each
// mark until it closes.
int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo);

#pragma once
// For the real-display runners: while a form runs, the screen point of every
// visible named control is written, one line "objectName x y" each, to a file
// the script reads (tests/e2e/controles.sh), so it clicks controls by name;
// the page tabs of a visible page control are written as "aba0", "aba1", ...
//
// So that the script waits for the form instead of sleeping, the file also
// says how far the form has got: "escrita N" counts the writes, "marca N" the
// marks the script has set on a window of the runner (the property
// CUT_BUFFER7, with xprop: the form has handled every input sent before it),
// "exposta ID" names each window on screen that has been painted (ID as
// xdotool gives it), and "fim" is written once the form has closed. "duplo
// MS PX" gives the program's double-click interval and distance: a second
// press within them is a double click to Qt, never a press.
class QDialog;
class QString;

// Shows the form modally, rewriting the file every 50 ms until it closes.
int ExecutaMostrandoPosicoes(QDialog& form, const QString& arquivo);

#pragma once
// One rule for every window of the program: the second press of a double
// click (or of a double tap on a touch screen) reaches only the widget that
// took the first. When the first press changed what lies under the pointer
// (it closed a dialog, brought one up there, or swapped a panel of buttons),
// the second press, the double click Qt makes of it and its release are
// dropped: a hurried double tap on "Sim" never presses the tile of the sale
// screen that comes up under it. A double click that stays on its widget
// (a row of a list, a word of a field, a key typed twice) is untouched.
//
// Installed once on the application; the dialogs and the forms call it
// before they show, so every window the program shows is under the rule.
void InstalaSegundoToque();

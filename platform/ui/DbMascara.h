#pragma once
// An edit mask as the registrations write it ("!99/99/0000;1;_") turned into
// a Qt input mask, and the text to store from what the edit shows.
//
// Registration masks: up to three parts separated by ";": the picture, the
// store-literals flag ("0": only the typed characters are stored; anything
// else or absent: the text is stored with its literals) and the blank
// character (default "_"). Picture characters:
//   0 digit required      9 digit optional      # digit or sign optional
//   L letter required     l letter optional
//   A letter/digit req.   a letter/digit opt.
//   C any character req.  c any character opt.
//   > upper case after    < lower case after    <> case as typed
//   ! blanks of optional characters lead (no effect on what is stored here)
//   \x the character x itself;  _ a blank;  any other character: itself.
// Qt writes digits the other way round ("9" required, "0" optional), so a
// picture is never handed to Qt as it is.
#include <QString>

#include <string>

struct TDbMascara {
    QString inputMask;         // for QLineEdit::setInputMask, with ";blank"
    bool guardaLiterais = true;
    QChar branco = '_';

    // Empty picture: no mask (inputMask empty).
    static TDbMascara Traduz(const std::string& mascara);

    // The text to store for what an edit with this mask shows
    // (QLineEdit::displayText(), blanks shown as the blank character): the
    // blanks become spaces; without stored literals only the characters of
    // the picture's places remain; trailing spaces go. Nothing typed in any
    // place: empty.
    QString ParaGravar(const QString& mostrado) const;

    // Picture positions: for each character of the edit's text, whether it
    // is a place to type (true) or a literal (false).
    QString lugares;           // 'x' a place, ' ' a literal, in text order
};

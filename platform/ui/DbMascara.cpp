/*
 * Translates a registration mask into a Qt input mask in one pass. While doing so it records in
 * lugares, for each character the edit will show, whether it is a typing place or a literal.
 * ParaGravar later reads that record by position to turn the displayed text back into the text to
 * store.
 */
#include "platform/ui/DbMascara.h"

#include <QStringList>

namespace {

// Characters Qt reads as mask commands: written as literals they need "\".
bool EspecialQt(QChar c) {
    static const QString especiais = "AaNnXx90DdHhBb#><![]{}\\";
    return especiais.contains(c);
}

// The Qt place of a picture place, or a null QChar for a literal.
QChar LugarQt(QChar c) {
    switch (c.unicode()) {
    case '0': return '9';
    case '9': return '0';
    case '#': return '#';
    case 'L': return 'A';
    case 'l': return 'a';
    case 'A': return 'N';
    case 'a': return 'n';
    case 'C': return 'X';
    case 'c': return 'x';
    default: return QChar();
    }
}

} // namespace

TDbMascara TDbMascara::Traduz(const std::string& mascara) {
    TDbMascara m;
    const QString texto = QString::fromStdString(mascara);
    if (texto.isEmpty()) return m;
    // The picture may itself hold an escaped ";": split only on bare ones.
    QStringList partes;
    QString atual;
    for (int i = 0; i < texto.size(); ++i) {
        // A backslash carries its next character into the same part, so "\;" does not split; a
        // lone backslash at the end stays a plain character.
        if (texto[i] == '\\' && i + 1 < texto.size()) {
            atual += texto[i];
            atual += texto[++i];
        } else if (texto[i] == ';') {
            partes << atual;
            atual.clear();
        } else {
            atual += texto[i];
        }
    }
    partes << atual;
    const QString figura = partes.value(0);
    if (partes.size() > 1) m.guardaLiterais = partes[1].trimmed() != "0";
    if (partes.size() > 2 && !partes[2].isEmpty()) m.branco = partes[2][0];

    QString qt;
    for (int i = 0; i < figura.size(); ++i) {
        const QChar c = figura[i];
        if (c == '!') continue;
        // "<>" becomes Qt's "!", which turns case conversion off; a bare picture "!" was skipped
        // above.
        if (c == '<' && i + 1 < figura.size() && figura[i + 1] == '>') {
            qt += '!';
            ++i;
            continue;
        }
        // Case markers produce no shown character, so they add nothing to lugares.
        if (c == '>' || c == '<') {
            qt += c;
            continue;
        }
        QChar literal = c;
        if (c == '\\' && i + 1 < figura.size()) {
            literal = figura[++i];
        } else if (QChar lugar = LugarQt(c); !lugar.isNull()) {
            qt += lugar;
            m.lugares += 'x';
            continue;
        } else if (c == '_') {
            literal = ' ';
        }
        // For example, "/" is no Qt command and passes as it is, while the "9" of "\9" is written
        // "\9" so Qt does not read it as a digit place.
        if (EspecialQt(literal)) qt += '\\';
        qt += literal;
        m.lugares += ' ';
    }
    // For example, "!99/99/0000;1;_" gives "00/00/9999;_" with lugares "xx xx xxxx".
    m.inputMask = qt + ';' + m.branco;
    return m;
}

QString TDbMascara::ParaGravar(const QString& mostrado) const {
    if (inputMask.isEmpty()) return mostrado;
    QString r;
    bool digitado = false;
    for (int i = 0; i < mostrado.size(); ++i) {
        const bool lugar = i >= lugares.size() || lugares[i] == 'x';
        QChar c = mostrado[i];
        if (lugar && c == branco) c = ' ';
        if (lugar && c != ' ') digitado = true;
        if (lugar || guardaLiterais) r += c;
    }
    // For example, with picture "99/99" and literals kept, a shown "__/__" returns empty rather
    // than " /".
    if (!digitado) return {};
    while (!r.isEmpty() && r.back() == ' ') r.chop(1);
    return r;
}

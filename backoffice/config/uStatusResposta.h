#pragma once
// The answer window of the fiscal operations (the settings form's and the
// NFC-e management screen's): the authority's answer in a read-only memo
// that fills the window, and an OK button that closes it.
#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

class TfStatusResposta : public QDialog {
    Q_OBJECT
public:
    explicit TfStatusResposta(QWidget* dono = nullptr);

    void Adiciona(const std::string& linha);
    std::string Texto() const;

    QPlainTextEdit* MemoDados;
    QPushButton* btnOK;

private:
    QStringList linhas_;  // the memo's lines, an empty first one kept
};

// Creates the window with these lines, shows it modally and frees it.
void MostraResposta(const std::vector<std::string>& linhas, QWidget* dono);

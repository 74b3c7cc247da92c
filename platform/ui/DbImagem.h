#pragma once
// A picture kept in a blob field: shown stretched over the control, loaded
// from a file or cleared through the right-click menu ("Carregar imagem..."
// and "Limpar imagem"). TDbBinding ties it to its field; the menu works only
// while the control is enabled (the record being edited).
#include <QByteArray>
#include <QLabel>

#include <string>

class TDbImagem : public QLabel {
    Q_OBJECT
public:
    explicit TDbImagem(QWidget* parent = nullptr);

    const QByteArray& Bytes() const { return bytes_; }
    // Shows the bytes (nothing for empty bytes or bytes that are no picture).
    void Mostra(const QByteArray& bytes);
    // Loads a picture file as the user's choice; false, with an error
    // message, when the file cannot be read or is no picture.
    bool Carrega(const std::string& arquivo);
    void Limpa();

signals:
    // The user loaded or cleared the picture.
    void Alterada();

protected:
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    QByteArray bytes_;
};

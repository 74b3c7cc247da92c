/*
 * Keeps a picture's raw bytes and shows them as a pixmap stretched over a label. Mostra only
 * displays, while Carrega and Limpa also emit Alterada, so a caller can tell user changes from
 * ones it made itself. The right-click menu is the user's way to reach Carrega and Limpa.
 */
#include "platform/ui/DbImagem.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPixmap>

#include "platform/ui/Dialogs.h"

TDbImagem::TDbImagem(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(120, 120);
    setAlignment(Qt::AlignCenter);
}

// bytes_ is kept even when the bytes do not decode, so Bytes() returns what was given rather than
// what is shown.
void TDbImagem::Mostra(const QByteArray& bytes) {
    bytes_ = bytes;
    QPixmap figura;
    if (!bytes.isEmpty() && figura.loadFromData(bytes))
        setPixmap(figura);
    else
        clear();
}

bool TDbImagem::Carrega(const std::string& arquivo) {
    QFile f(QString::fromStdString(arquivo));
    QPixmap figura;
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    // A file that cannot be opened leaves bytes empty, so this one check covers both unreadable
    // files and files that are no picture; on failure the shown picture stays as it was.
    if (bytes.isEmpty() || !figura.loadFromData(bytes)) {
        Dialogs().ShowTyped(MessageType::Error, "Não foi possível abrir a imagem " + arquivo + ".");
        return false;
    }
    Mostra(bytes);
    emit Alterada();
    return true;
}

void TDbImagem::Limpa() {
    Mostra({});
    emit Alterada();
}

void TDbImagem::contextMenuEvent(QContextMenuEvent* evento) {
    QMenu menu(this);
    QAction* carregar = menu.addAction("Carregar imagem...");
    QAction* limpar = menu.addAction("Limpar imagem");
    QAction* escolha = menu.exec(evento->globalPos());
    if (escolha == carregar) {
        QString arquivo = QFileDialog::getOpenFileName(this, "Carregar imagem", {},
                                                       "Imagens (*.png *.jpg *.jpeg *.bmp *.gif);;Todos (*)");
        // An empty name means the file dialog was cancelled.
        if (!arquivo.isEmpty()) Carrega(arquivo.toStdString());
    } else if (escolha == limpar) {
        Limpa();
    }
}

/*
 * The constructor builds the widgets once, and Mostra only changes the panel's text and shows the
 * window. The text panel therefore stays hidden until the first step is shown, leaving the busy
 * bar alone in the window.
 */
#include "pos/core/uStatus.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfStatus::TfStatus() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("fStatus");
    setWindowTitle("Processando");
    setFixedSize(368, 120);

    // A progress bar without a range runs as a busy indicator.
    gifprocesso = new QProgressBar(this);
    gifprocesso->setObjectName("gifprocesso");
    gifprocesso->setRange(0, 0);
    gifprocesso->setTextVisible(false);

    pnlprocesso = new QLabel(this);
    pnlprocesso->setObjectName("pnlprocesso");
    pnlprocesso->setAlignment(Qt::AlignCenter);
    pnlprocesso->setFrameShape(QFrame::Panel);
    pnlprocesso->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gifprocesso, 1);
    layout->addWidget(pnlprocesso);

    // With no primary screen the window keeps its default position. The fixed size is set earlier,
    // so rect() already holds 368 x 120 when the centres are matched here.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfStatus::Mostra(const std::string& texto) {
    pnlprocesso->setText(QString::fromStdString(texto));
    pnlprocesso->show();
    show();
    raise();
}

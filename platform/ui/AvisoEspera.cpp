#include "platform/ui/AvisoEspera.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

TAvisoEspera::TAvisoEspera(QWidget* pai) : pai_(pai ? pai : QApplication::activeWindow()) {}

TAvisoEspera::~TAvisoEspera() = default;

void TAvisoEspera::Mostra(const std::string& texto) {
    // Windows only from the screen's thread of a program that has them.
    const auto* tela = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!tela || QThread::currentThread() != tela->thread()) return;
    if (!janela_) {
        janela_ = std::make_unique<QDialog>(pai_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        janela_->setWindowTitle("Aguarde");
        janela_->setModal(false);
        texto_ = new QLabel(janela_.get());
        texto_->setWordWrap(true);
        texto_->setMinimumWidth(460);
        texto_->setMargin(16);
        QFont fonte = texto_->font();
        fonte.setPointSize(fonte.pointSize() + 2);
        texto_->setFont(fonte);
        auto* layout = new QVBoxLayout(janela_.get());
        layout->addWidget(texto_);
    }
    texto_->setText(QString::fromStdString(texto));
    janela_->adjustSize();
    janela_->show();
    janela_->raise();
    // Painted now: the wait that follows holds the screen's input, not its paint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

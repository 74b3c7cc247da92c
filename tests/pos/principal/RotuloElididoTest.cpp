// The status bar's path panels (printer, database): a path wider than its
// panel is shortened in the middle, and what is drawn ends before the panel's
// edge, the file's name whole.
#include <QImage>
#include <QTest>

#include "pos/comum/uRotuloElidido.h"
#include <gtest/gtest.h>

namespace {

// Whether any pixel of column x (inside the frame) is darker than the
// panel's background: the text reaches that column.
bool TemTinta(const QImage& imagem, int x, const QRect& dentro) {
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        if (qGray(imagem.pixel(x, y)) < 128) return true;
    return false;
}

TEST(RotuloElidido, UmCaminhoLongoCabeNoPainelComONomeDoArquivoInteiro) {
    const QString caminho = "LOCALHOST:21802:/tmp/pdv-data-barra.cEhFv3/programa/DADOS/VANTORA.FDB";
    // What the bar leaves the database panel at 1366 wide, and more.
    for (const int largura : {228, 260, 300}) {
        TRotuloElidido rotulo;
        rotulo.setFrameShape(QFrame::Panel);  // as the status bar's panels
        rotulo.setFrameShadow(QFrame::Sunken);
        rotulo.setAutoFillBackground(true);
        rotulo.setStyleSheet("background: white; color: black");
        rotulo.DefineTexto(caminho);
        rotulo.resize(largura, 22);
        rotulo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rotulo));

        EXPECT_TRUE(rotulo.text().endsWith("VANTORA.FDB")) << largura << ": " << rotulo.text().toStdString();
        EXPECT_TRUE(rotulo.text().contains(QChar(0x2026))) << largura;
        EXPECT_EQ(rotulo.toolTip(), caminho);
        const QImage imagem = rotulo.grab().toImage();
        const QRect dentro = rotulo.contentsRect();
        EXPECT_FALSE(TemTinta(imagem, dentro.right(), dentro) || TemTinta(imagem, dentro.right() - 1, dentro))
            << largura << ": the text runs into the panel's edge";
    }
}

} // namespace

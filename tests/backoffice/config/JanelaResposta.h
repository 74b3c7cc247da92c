#pragma once
// Runs an action that opens the fiscal answer window; the window is read and
// closed with its OK, its title and read-only memo checked on the way.
// Returns the memo's text (empty when no window opened).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "backoffice/config/uStatusResposta.h"

inline std::string TextoDaResposta(const std::function<void()>& acao) {
    std::string mostrado;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* janela = qobject_cast<TfStatusResposta*>(QApplication::activeModalWidget());
        if (!janela) return;
        vigia.stop();
        EXPECT_EQ(janela->windowTitle(), "Status WebService");
        EXPECT_TRUE(janela->MemoDados->isReadOnly());
        mostrado = janela->Texto();
        janela->btnOK->click();
    });
    vigia.start();
    acao();
    return mostrado;
}

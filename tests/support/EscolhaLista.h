#pragma once
// Picks an item of a closed list as a user does with the keyboard: Home,
// then Down to the item, each key a choice the list reports as made by the
// user (as a click in the open list would).
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

inline void EscolheNaLista(QComboBox& lista, int indice) {
    ASSERT_GE(indice, 0);
    ASSERT_LT(indice, lista.count());
    auto tecla = [&lista](int k) {
        QKeyEvent evento(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&lista, &evento);
    };
    tecla(Qt::Key_Home);
    for (int i = 0; i < indice; ++i) tecla(Qt::Key_Down);
    ASSERT_EQ(lista.currentIndex(), indice);
}

inline void EscolheNaLista(QComboBox& lista, const QString& texto) {
    const int indice = lista.findText(texto);
    ASSERT_GE(indice, 0) << texto.toStdString();
    EscolheNaLista(lista, indice);
}

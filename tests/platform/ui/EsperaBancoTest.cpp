// The database calls of the screen's thread with the waiter the program
// installs (the test program's QApplication installs it as pdv does): the
// window paints while a call waits, keys and timers wait for the call and
// come once after, what the call throws comes back as it was.
#include "platform/ui/EsperaBanco.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ModalDriver.h"
#include "platform/db/DbEspera.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/PeerCalado.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/qt/TeclasDoSistema.h"

namespace {

// A window that counts its paints and notes the keys it gets, and whether
// a call was running then.
class TTela : public QWidget {
public:
    TTela() {
        setWindowTitle("Espera");
        resize(200, 100);
    }
    QPoint origem;  // where the window was put
    std::atomic<int> pinturas{0};
    std::atomic<bool> naChamada{false};
    std::vector<std::string> teclas;
    std::function<void()> aoPintar;

protected:
    void paintEvent(QPaintEvent*) override {
        ++pinturas;
        if (aoPintar) aoPintar();
    }
    void keyPressEvent(QKeyEvent* e) override {
        teclas.push_back(e->text().toStdString() + (naChamada ? " durante" : " depois"));
    }
};

// Until `condicao` holds, asking every millisecond; false after ten seconds.
template <class F>
bool Ate(F condicao) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Resizes the window again and again from another thread (as the window
// manager does when the window is maximised or a screen turns), until it
// has painted `vezes` more times.
bool RepintaDeFora(TTela& tela, int vezes) {
    const int antes = tela.pinturas;
    int largura = 200;
    return Ate([&] {
        largura = largura == 200 ? 240 : 200;
        QWindowSystemInterface::handleGeometryChange(tela.windowHandle(), QRect(tela.origem, QSize(largura, 100)));
        return tela.pinturas >= antes + vezes;
    });
}

class EsperaBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(TDbEspera::Instalada(), nullptr) << "the test program installs the waiter as pdv does";
        tela_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela_));
        tela_.origem = tela_.windowHandle()->geometry().topLeft();
        // The keyboard the window system's keys come from, made here as the
        // platform makes it.
        QInputDevice::primaryKeyboard();
    }

    // A call of the screen's thread that runs until `deFora`, run on another
    // thread once the call has begun, is done; then it throws `erro`. What
    // it threw, as caught here.
    std::string ChamadaLonga(const std::function<void()>& deFora, const EDbConnectionLost& erro) {
        std::promise<void> comecou, solta;
        std::shared_future<void> soltou = solta.get_future().share();
        std::thread outra([&] {
            comecou.get_future().wait();
            deFora();
            solta.set_value();
        });
        tela_.naChamada = true;
        std::string lancado;
        try {
            TDbEspera::Chama([&] {
                threadDaChamada_ = std::this_thread::get_id();
                comecou.set_value();
                soltou.wait();
                throw erro;
            });
        } catch (const EDbConnectionLost& e) {
            lancado = std::string(e.what()) + "|" + e.Reason + "|" + std::to_string(e.GdsCode);
        }
        tela_.naChamada = false;
        outra.join();
        return lancado;
    }

    TTela tela_;
    std::thread::id threadDaChamada_;
};

}  // namespace

// A call that takes long: the window paints meanwhile, a paint that calls
// the database runs it at once, keys typed and timers due wait for the call
// and come once after, in order; what the call throws comes back as it was.
TEST_F(EsperaBancoTest, SlowCallPaintsHoldsKeysAndTimersAndBringsItsErrorBack) {
    std::vector<std::thread::id> threadsDasPinturas;
    tela_.aoPintar = [&] {
        if (tela_.naChamada)
            TDbEspera::Chama([&] { threadsDasPinturas.push_back(std::this_thread::get_id()); });
    };
    int unico = 0, repetido = 0, timersDurante = 0;
    QTimer::singleShot(1, [&] {
        ++unico;
        timersDurante += tela_.naChamada;
    });
    QTimer repetidor;
    QObject::connect(&repetidor, &QTimer::timeout, [&] {
        ++repetido;
        timersDurante += tela_.naChamada;
    });
    repetidor.start(1);

    const std::string erro = ChamadaLonga(
        [this] {
            TeclasDoSistema(tela_.windowHandle(), "ab");
            // The exposes come after the keys: once painted, the keys were seen.
            EXPECT_TRUE(RepintaDeFora(tela_, 2));
        },
        EDbConnectionLost(335544726, "O servidor 127.0.0.2:3050 não respondeu em 3 s."));

    EXPECT_EQ(erro,
              "Conexão com o banco de dados perdida; tentando novamente…\nO servidor 127.0.0.2:3050 não respondeu "
              "em 3 s.|O servidor 127.0.0.2:3050 não respondeu em 3 s.|335544726");
    EXPECT_NE(threadDaChamada_, std::this_thread::get_id()) << "the call ran on the worker";
    ASSERT_FALSE(threadsDasPinturas.empty());
    for (const auto& id : threadsDasPinturas) EXPECT_EQ(id, std::this_thread::get_id()) << "a paint's call at once";
    EXPECT_TRUE(tela_.teclas.empty());
    EXPECT_EQ(timersDurante, 0);

    // After the call: the keys in order, each timer due once.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(tela_.teclas, (std::vector<std::string>{"a depois", "b depois"}));
    EXPECT_EQ(unico, 1);
    EXPECT_GE(repetido, 1);
    EXPECT_EQ(timersDurante, 0);
}

// A call that found the connection lost: what was typed during it was typed
// blind, and is dropped (counted, for the message that says why) instead of
// acting later on whatever screen follows.
TEST_F(EsperaBancoTest, KeysHeldDuringACallCanBeDroppedInsteadOfDelivered) {
    ChamadaLonga(
        [this] {
            TeclasDoSistema(tela_.windowHandle(), "1\r");
            EXPECT_TRUE(RepintaDeFora(tela_, 2));
        },
        EDbConnectionLost());
    EXPECT_EQ(TEsperaBanco::DescartaEntradaRetida(), 2);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tela_.teclas.empty());
    EXPECT_EQ(TEsperaBanco::DescartaEntradaRetida(), 0) << "nothing left to drop";

    // Keys typed after are the screen's again.
    QTest::keyClick(&tela_, Qt::Key_2);
    EXPECT_EQ(tela_.teclas, (std::vector<std::string>{"2 depois"}));
}

// A dialog opened while a call waits (by a call queued meanwhile) runs a
// loop of its own with its timers: the helpers that answer dialogs work.
TEST_F(EsperaBancoTest, DialogOpenedDuringTheWaitRunsItsTimers) {
    std::atomic<bool> fechado{false};
    ChamadaLonga(
        [&] {
            QMetaObject::invokeMethod(&tela_, [&] {
                QDialog dialogo(&tela_);
                WhenModalShown<QDialog>([](QDialog* d) { d->reject(); });
                dialogo.exec();
                fechado = true;
            });
            EXPECT_TRUE(Ate([&] { return fechado.load(); }));
        },
        EDbConnectionLost());
    EXPECT_TRUE(fechado);
}

// Quick calls cost the hand-over only: no event is handled inside them, and
// a call from another thread runs on that thread.
TEST_F(EsperaBancoTest, QuickCallsHandleNoEventAndOtherThreadsRunTheirOwn) {
    // Quick: shorter than the wait before the screen is painted, which a
    // machine under load may take for a plain select; set long here.
    auto* espera = dynamic_cast<TEsperaBanco*>(TDbEspera::Instalada());
    ASSERT_NE(espera, nullptr);
    struct TRestaura {
        TEsperaBanco& e;
        std::chrono::milliseconds antes;
        ~TRestaura() { e.EsperaSemTela = antes; }
    } restaura{*espera, espera->EsperaSemTela};
    espera->EsperaSemTela = std::chrono::minutes(1);
    TempDatabase banco;
    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("select 1 from rdb$database");
    int entregues = 0;
    for (int i = 0; i < 100; ++i) {
        QMetaObject::invokeMethod(&tela_, [&] { ++entregues; }, Qt::QueuedConnection);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 1);
        q.Close();
    }
    EXPECT_EQ(entregues, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(entregues, 100);

    std::thread::id quem, onde;
    std::thread([&] {
        quem = std::this_thread::get_id();
        TDbEspera::Chama([&] { onde = std::this_thread::get_id(); });
    }).join();
    EXPECT_EQ(onde, quem);
}

// Real database calls that wait: a statement waiting on a row another
// connection holds lets the window paint until the row is let go; connecting
// to a server that never answers paints meanwhile and comes back with its
// reason.
TEST_F(EsperaBancoTest, StatementsAndConnectionsThatWaitLetTheWindowPaint) {
    TempDatabase banco;
    banco.ExecuteAll({"create table mesa (numero integer not null primary key, nome varchar(20))"});
    banco.ExecuteAll({"insert into mesa values (1, 'LIVRE')"});
    auto dono = banco.Connect();
    TDbTransaction segura(*dono);
    TDbQuery prende(*dono, &segura);
    prende.SetSQL("update mesa set nome = 'PRESA' where numero = 1");
    prende.ExecSQL();

    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("update mesa set nome = 'ANA' where numero = 1");
    std::thread solta([&] {
        EXPECT_TRUE(banco.WaitForStatement("update mesa set nome = 'ANA'", [] { return false; }));
        EXPECT_TRUE(RepintaDeFora(tela_, 2));
        segura.Rollback();
    });
    const int antes = tela_.pinturas;
    q.ExecSQL();
    solta.join();
    EXPECT_GE(tela_.pinturas, antes + 2);
    t.Commit();
    EXPECT_EQ(banco.Value("select nome from mesa"), "ANA");

    PeerCalado calado("127.0.0.3");
    TDbConnection longe;
    longe.Params.Server = "127.0.0.3";
    longe.Params.Port = std::to_string(calado.Porta());
    longe.Params.Database = "/qualquer/VANTORA.FDB";
    longe.Params.ConnectTimeout = 1;
    std::atomic<bool> fim{false};
    std::thread redimensiona([&] {
        for (int i = 0; !fim; ++i) {
            QWindowSystemInterface::handleGeometryChange(tela_.windowHandle(),
                                                         QRect(tela_.origem, QSize(i % 2 ? 200 : 240, 100)));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const int antesDeConectar = tela_.pinturas;
    std::string razao;
    try {
        longe.Connect();
    } catch (const EDatabaseError& e) {
        razao = e.Reason;
    }
    fim = true;
    redimensiona.join();
    EXPECT_EQ(razao.rfind("O servidor 127.0.0.3:" + longe.Params.Port + " não respondeu em 1 s.", 0), 0u) << razao;
    EXPECT_GT(tela_.pinturas, antesDeConectar);
}

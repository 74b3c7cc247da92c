#pragma once
// The small window that shows the fiscal component's current step while the
// main thread waits on the tax authority: borderless, 368 x 120, centred,
// a busy animation above and the step's text along the bottom.
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

class TfStatus : public QWidget {
    Q_OBJECT
public:
    TfStatus();

    // Puts the text into the panel, shows the window and brings it to the front.
    void Mostra(const std::string& texto);

    QProgressBar* gifprocesso;
    QLabel* pnlprocesso;
};

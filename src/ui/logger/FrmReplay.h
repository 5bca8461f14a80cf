#pragma once
// The play-back window: play, stop, fast play and the speed slider over a
// loaded trace. It owns the replay log "\bin\LogReplay.txt" while it is open.
// The pacing lives in ReplayPlayer; this window only shows it.
#include "logger/ReplayPlayer.h"

#include <QFile>
#include <QWidget>
#include <memory>

class QSlider;
class QToolButton;

class FrmReplay : public QWidget {
    Q_OBJECT
public:
    explicit FrmReplay(QWidget* parent = nullptr);
    ~FrmReplay() override;

    // Shown modeless; a new replay log is started when it was closed.
    void Mostra();

    void CmdP_Click();
    void CmdS_Click();
    void CmdSpeed_Click();

    ReplayPlayer* Player = nullptr;
    QToolButton *CmdP, *CmdS, *CmdSpeed;
    QSlider* Slider1 = nullptr;
    QString PathLogReplay;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void SuonaFrame(int32_t indice);
    void Aggiorna();
    std::unique_ptr<QFile> logReplay;
};

// The window of the main window (created at the first show).
FrmReplay* CreaFrmReplay(QWidget* proprietario);

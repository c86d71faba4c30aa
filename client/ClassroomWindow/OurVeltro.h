#pragma once

#include "Common/MaskLayerDlg.h"

#include <QStringList>

namespace LS {

class FlowLayout;
class MediaPlayer;

// The hidden credits window: a quotation, a portrait and a frame in which the names
// fade in one after the other while music loops.
class OurVeltro : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit OurVeltro(QWidget *parent = nullptr);
    ~OurVeltro() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    // Shows the next name; each name's fade-in calls it again when done.
    void onAnimationFinished();

private:
    QStringList m_names;
    FlowLayout *m_nameLayout = nullptr;
    MediaPlayer *m_musicPlayer = nullptr;
    bool m_sequenceStarted = false;
};

} // namespace LS

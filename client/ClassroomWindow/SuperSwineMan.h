#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QVector>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QRandomGenerator;
class QTimer;

namespace LS {

class MediaPlayer;

// The hidden jump game played inside the classroom window: the pig runs on the ground
// line and jumps on Space over obstacles that scroll in ever faster from the right,
// while clouds drift across the sky. Every obstacle that leaves on the left scores a
// point; touching one ends the run and shows the result panel.
class SuperSwineMan : public QFrame
{
    Q_OBJECT
public:
    // An obstacle or a cloud: where it is and where it was last drawn, which trails
    // behind so that it glides instead of jumping by whole moves.
    struct PaintingElement
    {
        QPixmap picture;
        QPoint lastPos;
        QPoint pos;
    };

    explicit SuperSwineMan(QWidget *parent = nullptr);
    ~SuperSwineMan() override;

    // Draws come from the process-wide generator unless a test sets one; null restores it.
    static void setRandomGenerator(QRandomGenerator *generator);
    // Pixels per move after a run of `runMs` milliseconds.
    static int speedAfter(qint64 runMs);

    void startup();
    void initBaffles();
    void initSwine();
    void initSky();

    void setCurrentScore(int score);
    int currentScore() const { return m_currentScore; }
    int bestScore() const { return m_bestScore; }
    int currentSpeed() const;
    int caculateDistance() const;
    int caculateMiniDistance() const;

    void generateBaffle(int from);
    void changeBafflesPos();
    void onOneBaffleGoAway();
    void generateSkyElement();
    void changeSkyElementPos();
    void changePigPaintingPixmap();

    void gameOver();
    void showResult();

    bool isGameOver() const { return m_gameOver; }
    QRect runnerPaintingRect() const;
    QRect skyPaintingRect() const;
    const QList<PaintingElement> &baffles() const { return m_baffles; }
    const QVector<PaintingElement> &skyElements() const { return m_skyElements; }
    QLabel *runner() const { return m_runner; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onMoveTick();
    void onRepaintTick();
    void showBestScore();
    // Draws an element where it was last drawn, brought closer to where it is, and
    // remembers that place.
    void drawGliding(QPainter &painter, PaintingElement &element);

    QLabel *m_runner = nullptr;
    QTimer *m_moveTimer = nullptr;
    QTimer *m_repaintTimer = nullptr;
    QTimer *m_frameTimer = nullptr;
    QPropertyAnimation *m_jumpAnimation = nullptr;
    QElapsedTimer m_runClock;
    bool m_gameOver = false;
    QPixmap m_jumpPixmap;
    QPixmap m_dizzyPixmap;
    QVector<QPixmap> m_runningPixmaps;
    int m_frameIndex = 0;
    QPixmap m_bafflePixmap1;
    QPixmap m_bafflePixmap2;
    QPixmap m_bafflePixmap3;
    QPixmap m_bafflePixmap4;
    QList<PaintingElement> m_baffles;
    QPixmap m_cloudPixmap1;
    QPixmap m_cloudPixmap2;
    QPixmap m_cloudPixmap3;
    QVector<PaintingElement> m_skyElements;
    QLabel *m_scoreLabel = nullptr;
    QLabel *m_bestLabel = nullptr;
    int m_currentScore = 0;
    int m_bestScore = 0;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_hintLabel = nullptr;
    MediaPlayer *m_jumpSound = nullptr;
    MediaPlayer *m_music = nullptr;
};

} // namespace LS

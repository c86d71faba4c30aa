#pragma once

#include "Common/QmlWidget.h"

namespace LS {

// The picker of the 48 emotions above the chat's tool row. It holds the mouse while it is
// open, so a press anywhere else closes it without reaching what lies beneath.
class ChatEmotionView : public QmlWidget
{
    Q_OBJECT
public:
    explicit ChatEmotionView(QWidget *parent = nullptr);

    // Both animate; the widget shows when the growing starts and hides when the shrinking
    // ends.
    void show();
    void hide();

signals:
    // 1 to 48 for a picture, -1 when the user pressed outside the picker.
    void emotionChosen(int id);

private slots:
    void onShowAnimationBegun();
    void onHideAnimationFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void callRoot(const char *function);
};

} // namespace LS

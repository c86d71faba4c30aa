#pragma once

#include <QString>
#include <QWidget>

#include <memory>

// The small label above a screenshot selection that shows its size.
class OERect : public QWidget
{
    Q_OBJECT

public:
    explicit OERect(QWidget *parent = nullptr);

    QString text() const { return m_text; }

public slots:
    // (x, y) is the selection's top-left corner in the overlay.
    void onPostionChange(int x, int y);
    void onSizeChange(int w, int h);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<QPixmap> m_background;
    QString m_text;
};

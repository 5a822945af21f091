// A small spinning sector ring shown over a window or a grid while a worker loads.
#pragma once

#include <QWidget>

class QTimer;

class TActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TActivityIndicator(QWidget *parent = nullptr);

    bool animate() const;
    void setAnimate(bool on);
    // Visible and animating together, or neither.
    void setActive(bool on);

    // The lit sector, advanced by the animation.
    int frame() const { return m_frame; }
    static constexpr int SectorCount = 12;

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

/*
 * Paints a ring of sectors whose brightest one moves on a step at each timer tick. Whether the
 * timer runs is the sole animation state, read by the switch and the painting alike. Each tick
 * advances the frame and asks for a repaint.
 */
#include "platform/ActivityIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

TActivityIndicator::TActivityIndicator(QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % SectorCount;
        update();
    });
}

bool TActivityIndicator::animate() const { return m_timer->isActive(); }

void TActivityIndicator::setAnimate(bool on)
{
    // Calling start() on a running QTimer would begin its interval anew and delay the next step.
    if (on == animate())
        return;
    if (on) {
        m_timer->start();
    } else {
        m_timer->stop();
        m_frame = 0;
    }
    update();
}

void TActivityIndicator::setActive(bool on)
{
    setVisible(on);
    if (on)
        raise();
    setAnimate(on);
}

void TActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2 - 1, inner = outer * 0.55;
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < SectorCount; ++i) {
        // The lit sector is full colour, the ones behind it fade out.
        const int age = (m_frame - i + SectorCount) % SectorCount;
        QColor c = base;
        // Ages 0 to 10 fade from 1.0 to 0.20; age 11 would give 0.12 and is held at 0.15.
        c.setAlphaF(animate() ? qMax(0.15, 1.0 - age * 0.08) : 0.35);
        QPainterPath sector;
        // Sector 0 starts at 90 degrees, the top, and negative spans run clockwise: of its 30
        // degrees a sector fills 21.
        const qreal start = 90.0 - i * 360.0 / SectorCount, span = -360.0 / SectorCount * 0.7;
        sector.arcMoveTo(-outer, -outer, 2 * outer, 2 * outer, start);
        sector.arcTo(-outer, -outer, 2 * outer, 2 * outer, start, span);
        sector.arcTo(-inner, -inner, 2 * inner, 2 * inner, start + span, -span);
        sector.closeSubpath();
        p.fillPath(sector, c);
    }
}

#pragma once

#include <QLabel>

namespace bolthold {

// A picture that acts on a click, and on Space or Enter when it has the focus.
class BannerLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BannerLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace bolthold

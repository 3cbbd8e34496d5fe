#pragma once

#include <QByteArray>
#include <QLabel>

namespace zanthe {

// A label that reports clicks (the banners).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A link label: underlined, hand cursor, opens its own address when clicked.
class LinkLabel final : public ClickLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& caption, QWidget* parent = nullptr);
    const QByteArray& address() const { return m_address; }
    void setAddress(const QByteArray& address) { m_address = address; }

private:
    QByteArray m_address;
};

} // namespace zanthe

#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace zanthe {

// The Select Search Type dialog of "Gather Data". The two boxes are
// independent: both or neither may be ticked; only the first is read.
class SearchTypeDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SearchTypeDialog(QWidget* parent = nullptr);

    // The search asked for: both boxes ticked is precise, neither is broad.
    bool preciseSearch() const;
    bool broadSearch() const { return !preciseSearch(); }

private:
    QCheckBox* m_preciseBox = nullptr;
    QCheckBox* m_broadBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace zanthe

#pragma once
// The options dialog's "Serveur HTTP" group: the monitoring server's [Http] settings (active,
// address, port, user, password shown as dots, HTTPS certificate and key files) and the dialog
// logic's warning. Renders OptionsHttpView and reports each edit to the dialog logic. UI thread.

#include <QGroupBox>

#include <functional>

class OptionsDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class HttpServerGroup : public QGroupBox {
    Q_OBJECT

public:
    // `edit` runs a change unless the window is rendering.
    HttpServerGroup(OptionsDialog &logic, std::function<void(const std::function<void()> &)> edit,
                    QWidget *parent = nullptr);

    void render();

private:
    QLineEdit *addLine(const QString &name, const QString &label, int row);

    OptionsDialog &m;
    std::function<void(const std::function<void()> &)> m_edit;
    QCheckBox *m_active = nullptr;
    QSpinBox *m_port = nullptr;
    QList<QLineEdit *> m_lines;   // in the order of OptionsDialog::HttpText
    QList<QWidget *> m_fields;
    QLabel *m_warning = nullptr;
};

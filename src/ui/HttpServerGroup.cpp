/*
 * Builds the group's widgets once in the constructor, then keeps them in step with the dialog
 * logic in both directions. An operator's edit goes through m_edit to a setter of the logic, and
 * render() copies the logic's view back into the widgets. The five text lines share one path:
 * addLine() numbers them by creation order, and render() fills them in that same order.
 */
#include "ui/HttpServerGroup.h"

#include "app/OptionsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using HttpText = OptionsDialog::HttpText;

HttpServerGroup::HttpServerGroup(OptionsDialog &logic, std::function<void(const std::function<void()> &)> edit,
                                 QWidget *parent)
    : QGroupBox(QStringLiteral("Serveur HTTP (supervision et écoute à distance)"), parent), m(logic),
      m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("gbHttp"));
    auto *grid = new QGridLayout(this);
    m_active = new QCheckBox(QStringLiteral("Activer le serveur (page d'état, /status.json, /metrics)"), this);
    m_active->setObjectName(QStringLiteral("cbHttpActive"));
    QFont bold = m_active->font();   // a title, as every check box of the dialog
    bold.setBold(true);
    m_active->setFont(bold);
    // render() also fires toggled through setChecked(); m_edit drops that echo while the window
    // renders. The inner lambda takes its argument by reference, so m_edit has to run it before
    // returning.
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_edit([&] { m.setHttpActive(on); }); });
    grid->addWidget(m_active, 0, 0, 1, 2);
    addLine(QStringLiteral("edHttpAddress"), QStringLiteral("Adresse d'écoute :"), 1);
    auto *portLabel = new QLabel(QStringLiteral("Port :"), this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("seHttpPort"));
    m_port->setRange(1, 65535);
    connect(m_port, &QSpinBox::valueChanged, this, [this](int port) { m_edit([&] { m.setHttpPort(port); }); });
    grid->addWidget(portLabel, 2, 0);
    grid->addWidget(m_port, 2, 1, Qt::AlignLeft);
    m_fields << portLabel << m_port;
    addLine(QStringLiteral("edHttpUser"), QStringLiteral("Utilisateur :"), 3);
    addLine(QStringLiteral("edHttpPassword"), QStringLiteral("Mot de passe :"), 4)->setEchoMode(QLineEdit::Password);
    addLine(QStringLiteral("edHttpCertificateFile"), QStringLiteral("Certificat HTTPS (PEM) :"), 5);
    addLine(QStringLiteral("edHttpKeyFile"), QStringLiteral("Clé du certificat (PEM) :"), 6);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("lblHttpWarning"));
    m_warning->setStyleSheet(QStringLiteral("color: #FF0000"));
    m_warning->setWordWrap(true);
    grid->addWidget(m_warning, 7, 0, 1, 2);
}

QLineEdit *HttpServerGroup::addLine(const QString &name, const QString &label, int row)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    auto *caption = new QLabel(label, this);
    auto *line = new QLineEdit(this);
    line->setObjectName(name);
    // Taken before the append: the first line gets 0, the fifth 4. The order of the addLine()
    // calls must therefore match both HttpText and the texts list in render().
    const auto text = HttpText(m_lines.size());
    // textEdited reports typing but not setText(), so render() causes no edit here.
    connect(line, &QLineEdit::textEdited, this,
            [this, text](const QString &value) { m_edit([&] { m.setHttpText(text, value); }); });
    grid->addWidget(caption, row, 0);
    grid->addWidget(line, row, 1);
    m_lines << line;
    m_fields << caption << line;
    return line;
}

void HttpServerGroup::render()
{
    const OptionsHttpView &v = m.view().http;
    m_active->setChecked(v.values.Active);
    m_port->setValue(v.values.Port);
    const QStringList texts{v.values.Address, v.values.User, v.values.Password, v.values.CertificateFile,
                            v.values.KeyFile};
    // An equal text is left alone, since setText() would send the cursor to the end while the
    // operator types in the middle.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i]->text() != texts[i])
            m_lines[i]->setText(texts[i]);
    // The check box is not in m_fields, so it stays usable while the fields are greyed.
    for (QWidget *w : m_fields)
        w->setEnabled(v.fieldsEnabled);
    m_warning->setText(v.warning);
    m_warning->setVisible(!v.warning.isEmpty());
}

/*
 * Runs the data check behind the "Check Data" button. Each run clears the previous log and count,
 * runs CheckData, then shows the log lines, any cancel or stop notice, and the problem text.
 */
#include "DataCheckPanel.h"

#include "datafolders/DataCheck.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DataCheckPanel::DataCheckPanel(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("m_dataCheckPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_checkDataButton = new QPushButton(QStringLiteral("Check Data"), this);
    m_checkDataButton->setObjectName(QStringLiteral("m_checkDataButton"));
    m_checkLog = new QPlainTextEdit(this);
    m_checkLog->setObjectName(QStringLiteral("m_checkLog"));
    m_checkLog->setReadOnly(true);
    m_checkLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_checkLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_checkLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_problemsLabel = new QLabel(this);
    m_problemsLabel->setObjectName(QStringLiteral("m_problemsLabel"));
    m_problemsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_checkDataButton, 0, Qt::AlignLeft);
    column->addWidget(m_checkLog, 1);
    column->addWidget(m_problemsLabel);
    connect(m_checkDataButton, &QPushButton::clicked, this, &DataCheckPanel::checkData);
}

void DataCheckPanel::checkData()
{
    m_checkLog->clear();
    m_problemsLabel->clear();
    DataCheckResult result;
    {
        // Both guards end with this block, so they cover only CheckData and not the filling of the
        // log afterwards.
        const BusyCursorGuard busy(*m_state.prompts);
        const AlertsClosedAtEnd alerts(*m_state.prompts);
        m_checkDataButton->setEnabled(false); // no second check from inside the first one's progress
        result = CheckData(m_state);
        m_checkDataButton->setEnabled(true);
    }
    // A cancelled run records where it stopped, taken from result.progress. An error line can
    // follow, so both may appear, with the cancel line first.
    if (result.cancelled)
        result.log << Translate(m_state, QStringLiteral("Cancelled at")) + QLatin1Char(' ') + result.progress;
    if (!result.error.isEmpty())
        result.log << Translate(m_state, QStringLiteral("Stopped:")) + QLatin1Char(' ') + result.error;
    // One log entry per line.
    m_checkLog->setPlainText(result.log.join(QLatin1Char('\n')));
    m_problemsLabel->setText(ProblemsText(m_state, result.problems));
}

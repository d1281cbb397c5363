#pragma once
#include "core/Prompts.h"

#include <QString>

// Long work over many entries shows how far it got in the wait alert ("Checking items: 1200 of 100000")
// every so many steps and lets the window repaint meanwhile; the alert's Cancel stops it.
class StepProgress
{
public:
    StepProgress(IPrompts &prompts, QString label, QString ofWord, qsizetype total, int every)
        : m_prompts(prompts), m_label(std::move(label)), m_of(std::move(ofWord)), m_total(total), m_every(qMax(1, every))
    {
    }
    // Call before step done (0-based). False when the user chose Cancel: stop before doing it.
    bool step(qsizetype done)
    {
        if (done % m_every != 0)
            return true;
        return m_prompts.showProgress(text(done));
    }
    // "label: done of total".
    QString text(qsizetype done) const
    {
        return m_label + QStringLiteral(": ") + QString::number(done) + QLatin1Char(' ') + m_of + QLatin1Char(' ')
               + QString::number(m_total);
    }

private:
    IPrompts &m_prompts;
    QString m_label;
    QString m_of;
    qsizetype m_total;
    int m_every;
};

// The window's risk setup, as the Risk tab edits it, for the pages that run the same trials on
// their own (the Protection tab): the uncertain inputs with their distributions and
// correlations, the trials and the seed. One setup, edited in one place.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "model/risk_setup.h"

namespace gainwise::ui {

class RiskSetupSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The setup as the Risk tab's fields give it now (the setup kept from the last session put
    // back first); nullopt while a field is refused, with the refusal in `refusal`.
    virtual std::optional<RiskSetupForm> form(QString* refusal = nullptr) = 0;

Q_SIGNALS:
    // The user changed the setup.
    void changed();
};

}  // namespace gainwise::ui

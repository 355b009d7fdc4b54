#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostContext.h"
#include "HostModel.h"
#include "ReferenceHost.h"

namespace quorbel::test {

// The reference host without an agent: a test posts instructions straight to the host
// context, without asking for completion, and reads the host's model.
struct PostingHost {
    explicit PostingHost(HostConfig c)
        : model(std::make_shared<HostModel>(std::move(c))),
          context(std::make_shared<HostContext>(model)) {
        registerReferenceHost(model);
    }

    // The host's status (S0) after the instruction.
    int16_t post(const std::string& text) {
        context->call("CommandPost", text, false, true);
        return model->s0;
    }
    // Posts each in turn; the worst status.
    int16_t postAll(const std::vector<std::string>& texts) {
        int16_t worst = 0;
        for (const std::string& t : texts) worst = std::max(worst, post(t));
        return worst;
    }

    std::vector<std::string> featureNames() const {
        std::vector<std::string> out;
        for (const Feature& f : model->features) out.push_back(f.name);
        return out;
    }
    const Feature& stored(const std::string& name) const {
        for (const Feature& f : model->features)
            if (f.name == name)
                return f;
        throw std::runtime_error("no feature " + name);
    }

    std::shared_ptr<HostModel> model;
    std::shared_ptr<HostContext> context;
};

}  // namespace quorbel::test

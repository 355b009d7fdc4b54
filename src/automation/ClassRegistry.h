#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/QuorbelExport.h"

namespace quorbel {

// The one way this program makes an object that another part may replace: a factory by name.
// Classes reached by member name are named by their ProgID ("Quorbel.SphereAgent") or, for the
// dialogs one component opens for another, by their class name ("FormInspectionRpt"); the few
// parts with a C++ interface of their own (the help engine, the agent's windows) by the name
// their interface declares (`HelpEngine::PartName`). Names are case-insensitive.
//
// The layer that owns an object registers its factory. A test or a scenario puts a stand-in in
// its place with a Replacement, which wins over the registered factory while it lives and gives
// the place back when it ends.
class QUORBEL_EXPORT ClassRegistry {
  public:
    using Factory = std::function<DispatchPtr()>;
    template <class Interface>
    using PartFactory = std::function<std::shared_ptr<Interface>()>;
    class Replacement;

    static ClassRegistry& instance();

    void registerClass(std::string_view progId, Factory factory);
    void unregisterClass(std::string_view progId);
    // Whether the name has a factory, registered or replaced.
    bool isRegistered(std::string_view progId) const;
    // An unknown name, or a factory that yields no object, raises 429.
    DispatchPtr create(std::string_view progId) const;

    template <class Interface>
    void registerPart(std::string_view name, PartFactory<Interface> factory) {
        setRegistered(name, erase(std::move(factory)));
    }
    template <class Interface>
    std::shared_ptr<Interface> createPart(std::string_view name) const {
        return std::static_pointer_cast<Interface>(make(name, typeid(Interface)));
    }

    // A factory that makes its object on first use and hands out that same object after (a
    // part the whole process shares, such as the help engine with its one viewer).
    template <class Interface>
    static PartFactory<Interface> single(PartFactory<Interface> maker) {
        auto made = std::make_shared<std::shared_ptr<Interface>>();
        return [made, maker = std::move(maker)] {
            if (!*made)
                *made = maker();
            return *made;
        };
    }

    // Puts a stand-in in the place of a class or a part while the returned Replacement lives.
    [[nodiscard]] Replacement replaceClass(std::string_view name, Factory factory);
    template <class Interface>
    [[nodiscard]] Replacement replacePart(std::string_view name, std::shared_ptr<Interface> object);

    // The names a Replacement holds now; a test main fails a test that leaves one behind.
    std::vector<std::string> replacedNames() const;
    void dropReplacements();

  private:
    struct Entry {
        std::type_index type;
        std::function<std::shared_ptr<void>()> make;
        uint64_t id = 0;  // a replacement's, to take back exactly that one
    };
    struct Slot {
        std::optional<Entry> registered;
        std::vector<Entry> replacements;  // the latest wins
    };

    template <class Interface>
    static Entry erase(PartFactory<Interface> factory) {
        return {typeid(Interface),
                [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); }};
    }
    void setRegistered(std::string_view name, Entry entry);
    std::shared_ptr<void> make(std::string_view name, std::type_index type) const;
    uint64_t addReplacement(std::string_view name, Entry entry);
    void removeReplacement(const std::string& name, uint64_t id);

    std::map<std::string, Slot> slots_;
    uint64_t nextId_ = 1;
};

// Holds a stand-in in its place; ends it when it goes.
class QUORBEL_EXPORT ClassRegistry::Replacement {
  public:
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    ~Replacement();

  private:
    friend class ClassRegistry;
    Replacement(std::string name, uint64_t id) : name_(std::move(name)), id_(id) {}
    std::string name_;
    uint64_t id_ = 0;
};

template <class Interface>
ClassRegistry::Replacement ClassRegistry::replacePart(std::string_view name,
                                                      std::shared_ptr<Interface> object) {
    Entry entry = erase<Interface>([object] { return object; });
    return Replacement(std::string(name), addReplacement(name, std::move(entry)));
}

// CreateObject: creates an object by ProgID through the process's class registry.
QUORBEL_EXPORT DispatchPtr createObject(std::string_view progId);

}  // namespace quorbel

#pragma once

// Application-wide state holders and the container that owns them.
//
// A holder is created by the container at its first use and lives as long as the container.
// Views watch a holder through its changed() signal and read its current state; they never
// wait for one. Kinds:
//   SettableHolder<T>  a plain value that anyone may set;
//   AsyncHolder<T>     a value built asynchronously by build(): loading, a value or an error.
//                      Rebuilding keeps the previous value (and error) visible until the new
//                      attempt ends. Notifier classes derive from it and add their operations.
//   FutureHolder<T>    an AsyncHolder whose build is a function given at definition.
// A holder is named by a ProviderDef, a global definition that knows how to make it; a test
// container may override the definition with another factory before first use.
//
// Coroutine rule for build() and notifier operations: after every co_await, check a QPointer to
// the holder before touching it (the container may have gone away meanwhile).

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

class StateContainer;

class StateHolderBase : public QObject {
    Q_OBJECT
public:
    ~StateHolderBase() override;

Q_SIGNALS:
    void changed();
};

// The failure of an asynchronous build, as seen by code that awaits the holder's value.
class StateHolderError : public std::runtime_error {
public:
    explicit StateHolderError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

template <class T> class SettableHolder : public StateHolderBase {
public:
    explicit SettableHolder(T initial = T()) : m_value(std::move(initial)) {}

    const T& value() const { return m_value; }

    void set(T value) {
        m_value = std::move(value);
        Q_EMIT changed();
    }

private:
    T m_value;
};

// The state of an asynchronous holder. While a rebuild runs, `loading` is true and the previous
// value and error stay in place.
template <class T> struct AsyncValue {
    bool loading = true;
    std::optional<T> value;
    std::optional<QString> error;

    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return error.has_value(); }
    T valueOr(T fallback) const { return value ? *value : std::move(fallback); }
};

// The part of every asynchronous holder that the container drives.
class AsyncHolderBase : public StateHolderBase {
    Q_OBJECT
protected:
    StateContainer& container() const { return *m_container; }
    virtual void start() = 0;

private:
    friend class StateContainer;
    StateContainer* m_container = nullptr;
};

template <class T> class AsyncHolder : public AsyncHolderBase {
public:
    const AsyncValue<T>& state() const { return m_state; }
    std::optional<T> value() const { return m_state.value; }

    // Builds the value again; the previous result stays visible while the rebuild runs.
    void invalidate() { startBuild(); }

    // Waits for the running build (if any) and yields its value, or raises its error.
    QCoro::Task<T> future() {
        QPointer<StateHolderBase> self(this);
        while (self && m_state.loading) {
            co_await qCoro(self.data(), &StateHolderBase::changed);
        }
        if (!self) {
            throw StateHolderError(QStringLiteral("The state holder is gone."));
        }
        if (m_state.error && !m_lastBuildSucceeded) {
            throw StateHolderError(*m_state.error);
        }
        // QCoro 0.8 moves from an lvalue given to co_return: hand it a copy.
        T copy = *m_state.value;
        co_return copy;
    }

protected:
    virtual QCoro::Task<T> build() = 0;
    void start() override { startBuild(); }

    // Notifier operations publish through these.
    void setValue(T value) {
        ++m_generation; // a build still running no longer wins
        m_state.loading = false;
        m_state.value = std::move(value);
        m_state.error.reset();
        m_lastBuildSucceeded = true;
        Q_EMIT changed();
    }
    // Replaces the value a running operation keeps visible, leaving it loading.
    void replaceValueKeepingLoading(T value) {
        m_state.value = std::move(value);
        Q_EMIT changed();
    }
    void setLoadingKeepingPrevious() {
        m_state.loading = true;
        Q_EMIT changed();
    }
    // Ends loading with a failure while the previous value, if any, stays readable.
    void setErrorKeepingValue(QString error) {
        ++m_generation;
        m_state.loading = false;
        m_state.error = std::move(error);
        m_lastBuildSucceeded = m_state.value.has_value();
        Q_EMIT changed();
    }

private:
    void startBuild() {
        const quint64 generation = ++m_generation;
        m_state.loading = true;
        Q_EMIT changed();
        runBuild(generation);
    }

    QCoro::Task<> runBuild(quint64 generation) {
        QPointer<StateHolderBase> self(this);
        std::optional<T> result;
        QString failure;
        try {
            result = co_await build();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        if (!self || generation != m_generation) {
            co_return;
        }
        m_state.loading = false;
        if (result) {
            m_state.value = std::move(result);
            m_state.error.reset();
            m_lastBuildSucceeded = true;
        } else {
            m_state.error = failure;
            m_lastBuildSucceeded = false;
        }
        Q_EMIT changed();
    }

    AsyncValue<T> m_state;
    quint64 m_generation = 0;
    bool m_lastBuildSucceeded = false;
};

template <class T> class FutureHolder : public AsyncHolder<T> {
public:
    using Builder = std::function<QCoro::Task<T>(StateContainer&)>;
    explicit FutureHolder(Builder builder) : m_builder(std::move(builder)) {}

protected:
    QCoro::Task<T> build() override { return m_builder(this->container()); }

private:
    Builder m_builder;
};

// The definition of one application-wide holder.
template <class H> struct ProviderDef {
    using Factory = std::function<std::unique_ptr<H>(StateContainer&)>;
    Factory create;
};

class StateContainer : public QObject {
    Q_OBJECT
public:
    StateContainer() = default;
    ~StateContainer() override;

    // The holder of a definition, made at first use.
    template <class H> H& get(const ProviderDef<H>& def) {
        const void* key = &def;
        auto it = m_holders.find(key);
        if (it != m_holders.end()) {
            return static_cast<H&>(*it->second);
        }
        const auto override = m_overrides.find(key);
        std::unique_ptr<H> made;
        if (override != m_overrides.end()) {
            made.reset(static_cast<H*>(override->second(*this).release()));
        } else {
            made = def.create(*this);
        }
        H& holder = *made;
        m_order.push_back(key);
        m_holders.emplace(key, std::move(made));
        if constexpr (std::is_base_of_v<AsyncHolderBase, H>) {
            AsyncHolderBase& async = holder;
            async.m_container = this;
            async.start();
        }
        return holder;
    }

    // Replaces the factory of a definition; only before the holder's first use.
    template <class H>
    void overrideProvider(const ProviderDef<H>& def, typename ProviderDef<H>::Factory factory) {
        m_overrides[&def] = [factory](StateContainer& c) -> std::unique_ptr<StateHolderBase> {
            return factory(c);
        };
    }

private:
    std::unordered_map<const void*, std::unique_ptr<StateHolderBase>> m_holders;
    std::unordered_map<const void*,
                       std::function<std::unique_ptr<StateHolderBase>(StateContainer&)>>
        m_overrides;
    std::vector<const void*> m_order;
};

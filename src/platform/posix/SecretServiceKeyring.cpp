// The Secret Service spoken over libdbus, which Qt maps anyway: a client library of its own
// would keep GLib's object system and everything it pulls in loaded for the program's life.
// libdbus aborts the process on a call it takes for a mistake (a wrong type read, a string
// that is not UTF-8), so every reply's signature is checked before it is read and every
// string is checked before it is written.
#include <dbus/dbus.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/Keyring.h"

namespace platform {

namespace {

// The longest any call waits for its answer: a service that hangs costs the key, not the program.
constexpr int CALL_TIMEOUT_MS = 5000;

const char* const SERVICE = "org.freedesktop.secrets";
const char* const SERVICE_PATH = "/org/freedesktop/secrets";
const char* const SERVICE_INTERFACE = "org.freedesktop.Secret.Service";
const char* const NO_OBJECT = "/";
// The schema's name, kept as an attribute: items stored by earlier versions carry it.
const char* const SCHEMA = "com.ferrowind.ProfileKey";

struct MessageRelease {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

// A private connection has to be closed before it is let go.
struct ConnectionRelease {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionRelease>;

bool IsDBusText(const std::string& text)
{
    return text.find('\0') == std::string::npos && dbus_validate_utf8(text.c_str(), nullptr);
}

// The call, answered within the time-out with a reply of the signature given; null otherwise.
Message Call(DBusConnection* bus, DBusMessage* call, const char* replySignature)
{
    if (!call)
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    Message reply(dbus_connection_send_with_reply_and_block(bus, call, CALL_TIMEOUT_MS, &error));
    dbus_error_free(&error);
    if (reply && !dbus_message_has_signature(reply.get(), replySignature))
        reply.reset();
    return reply;
}

Message NewCall(const std::string& path, const char* interface, const char* method)
{
    return Message(dbus_message_new_method_call(SERVICE, path.c_str(), interface, method));
}

// A string or an object path; the text is valid for its type.
bool AppendText(DBusMessageIter* iter, int type, const std::string& text)
{
    const char* value = text.c_str();
    return dbus_message_iter_append_basic(iter, type, &value);
}

// A container whose contents fill() appends; on a failure the message is of no more use.
template <class Fill>
bool AppendContainer(DBusMessageIter* iter, int type, const char* signature, Fill fill)
{
    DBusMessageIter inner = DBUS_MESSAGE_ITER_INIT_CLOSED;
    const bool appended = dbus_message_iter_open_container(iter, type, signature, &inner) && fill(&inner) &&
                          dbus_message_iter_close_container(iter, &inner);
    if (!appended)
        dbus_message_iter_abandon_container_if_open(iter, &inner);
    return appended;
}

bool AppendPaths(DBusMessageIter* iter, const std::vector<std::string>& paths)
{
    return AppendContainer(iter, DBUS_TYPE_ARRAY, DBUS_TYPE_OBJECT_PATH_AS_STRING, [&](DBusMessageIter* array) {
        for (const std::string& path : paths)
            if (!AppendText(array, DBUS_TYPE_OBJECT_PATH, path))
                return false;
        return true;
    });
}

bool AppendBytes(DBusMessageIter* iter, const std::string& bytes)
{
    return AppendContainer(iter, DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE_AS_STRING, [&](DBusMessageIter* array) {
        const char* data = bytes.data();
        return dbus_message_iter_append_fixed_array(array, DBUS_TYPE_BYTE, &data, static_cast<int>(bytes.size()));
    });
}

// The string or object path at iter, empty when it holds another type.
std::string ReadText(DBusMessageIter* iter)
{
    const int type = dbus_message_iter_get_arg_type(iter);
    if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH)
        return {};
    const char* text = nullptr;
    dbus_message_iter_get_basic(iter, &text);
    return text;
}

// The object paths of the array at iter.
std::vector<std::string> ReadPaths(DBusMessageIter* iter)
{
    std::vector<std::string> paths;
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY)
        return paths;
    DBusMessageIter array;
    dbus_message_iter_recurse(iter, &array);
    for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_OBJECT_PATH; dbus_message_iter_next(&array))
        paths.push_back(ReadText(&array));
    return paths;
}

// The bus's part of connecting (what dbus_bus_register does), within the time-out.
bool Register(DBusConnection* bus)
{
    Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    Message reply = Call(bus, hello.get(), DBUS_TYPE_STRING_AS_STRING);
    if (!reply)
        return false;
    DBusMessageIter iter;
    dbus_message_iter_init(reply.get(), &iter);
    return dbus_bus_set_unique_name(bus, ReadText(&iter).c_str());
}

// The session bus that is there: the one DBUS_SESSION_BUS_ADDRESS names, else the user's bus
// in XDG_RUNTIME_DIR; never one started for us (libdbus would start one for the X display).
// A private connection, so that nothing stays open between calls and Qt's is left alone.
Connection OpenSessionBus()
{
    static const bool threadsReady = dbus_threads_init_default();  // lookups also run off the UI thread
    if (!threadsReady)
        return nullptr;
    std::string address;
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (named && *named) {
        address = named;
    } else if (runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        char* escaped = nullptr;
        if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
            !(escaped = dbus_address_escape_value(socket.c_str())))
            return nullptr;
        address = std::string("unix:path=") + escaped;
        dbus_free(escaped);
    } else {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    Connection bus(dbus_connection_open_private(address.c_str(), &error));
    dbus_error_free(&error);
    if (!bus || !Register(bus.get()))
        return nullptr;
    return bus;
}

// A session of the "plain" algorithm, closed when it goes. The secret crosses the bus as it
// is: the bus is the user's own, and the service a process of the same user.
class PlainSession {
public:
    explicit PlainSession(DBusConnection* bus) : m_bus(bus)
    {
        Message call = NewCall(SERVICE_PATH, SERVICE_INTERFACE, "OpenSession");
        if (!call)
            return;
        DBusMessageIter args;
        dbus_message_iter_init_append(call.get(), &args);
        const bool built = AppendText(&args, DBUS_TYPE_STRING, "plain") &&
                           AppendContainer(&args, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, [](DBusMessageIter* input) {
                               return AppendText(input, DBUS_TYPE_STRING, "");
                           });
        Message reply = built ? Call(bus, call.get(), "vo") : nullptr;
        if (!reply)
            return;
        DBusMessageIter iter;
        dbus_message_iter_init(reply.get(), &iter);
        dbus_message_iter_next(&iter);
        const std::string path = ReadText(&iter);
        if (path != NO_OBJECT)
            m_path = path;
    }
    ~PlainSession()
    {
        if (!m_path.empty())
            Call(m_bus, NewCall(m_path, "org.freedesktop.Secret.Session", "Close").get(), "");
    }
    PlainSession(const PlainSession&) = delete;
    PlainSession& operator=(const PlainSession&) = delete;

    bool IsOpen() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    DBusConnection* m_bus;
    std::string m_path;
};

// The secret of the item in a reply to GetSecrets (a{o(oayays)}), when the reply holds it as
// text, as libsecret took it: "text/plain" (up to a zero byte), or "application/octet-stream"
// (older services send passwords so) when it is UTF-8. Other types hold no text for us.
bool TakeTextOf(DBusMessage* secrets, const std::string& item, std::string& text)
{
    DBusMessageIter iter, dict;
    dbus_message_iter_init(secrets, &iter);
    dbus_message_iter_recurse(&iter, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
        DBusMessageIter entry, secret, value;
        dbus_message_iter_recurse(&dict, &entry);
        if (ReadText(&entry) != item)
            continue;
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &secret);  // session, parameters, value, content type
        dbus_message_iter_next(&secret);
        dbus_message_iter_next(&secret);
        dbus_message_iter_recurse(&secret, &value);
        const char* data = nullptr;
        int length = 0;
        dbus_message_iter_get_fixed_array(&value, &data, &length);
        dbus_message_iter_next(&secret);
        const std::string type = ReadText(&secret);
        const void* zero = length > 0 ? std::memchr(data, 0, static_cast<size_t>(length)) : nullptr;
        if (type == "text/plain") {
            text.assign(data, zero ? static_cast<const char*>(zero) - data : length);
            return true;
        }
        if (type == "application/octet-stream" && !zero) {
            text.assign(data, static_cast<size_t>(length));
            if (dbus_validate_utf8(text.c_str(), nullptr))
                return true;
            sodium_memzero(text.data(), text.size());
            text.clear();
        }
        return false;
    }
    return false;
}

class SecretServiceKeyring final : public Keyring {
public:
    SecretServiceKeyring(const std::string& company, const std::string& application)
        : m_attributes{{"xdg:schema", SCHEMA}, {"company", company}, {"application", application}},
          m_label(company + " " + application + " password key"),
          m_valid(IsDBusText(company) && IsDBusText(application))
    {
    }

    KeyringLookup Lookup() override
    {
        KeyringLookup result;
        Connection bus = m_valid ? OpenSessionBus() : nullptr;
        Message call = bus ? NewCall(SERVICE_PATH, SERVICE_INTERFACE, "SearchItems") : nullptr;
        if (!call)
            return result;
        DBusMessageIter args;
        dbus_message_iter_init_append(call.get(), &args);
        Message found = AppendAttributes(&args) ? Call(bus.get(), call.get(), "aoao") : nullptr;
        if (!found)
            return result;
        DBusMessageIter iter;
        dbus_message_iter_init(found.get(), &iter);
        const std::vector<std::string> unlocked = ReadPaths(&iter);
        dbus_message_iter_next(&iter);
        const bool lockedOnes = !ReadPaths(&iter).empty();
        if (unlocked.empty()) {
            result.status = lockedOnes ? KeyringLookup::Status::Locked : KeyringLookup::Status::Absent;
            return result;
        }

        PlainSession session(bus.get());
        Message ask = session.IsOpen() ? NewCall(SERVICE_PATH, SERVICE_INTERFACE, "GetSecrets") : nullptr;
        if (!ask)
            return result;
        dbus_message_iter_init_append(ask.get(), &args);
        const bool built = AppendPaths(&args, unlocked) && AppendText(&args, DBUS_TYPE_OBJECT_PATH, session.Path());
        Message secrets = built ? Call(bus.get(), ask.get(), "a{o(oayays)}") : nullptr;
        if (!secrets)
            return result;
        // An item whose secret is not there as text is there all the same, and not ours to open.
        result.status = KeyringLookup::Status::Locked;
        for (const std::string& item : unlocked) {
            if (TakeTextOf(secrets.get(), item, result.secret)) {
                result.status = KeyringLookup::Status::Found;
                break;
            }
        }
        return result;
    }

    bool Store(const std::string& secret) override
    {
        Connection bus = m_valid && secret.size() <= DBUS_MAXIMUM_ARRAY_LENGTH ? OpenSessionBus() : nullptr;
        // Only into a default collection that is there and open: creating or unlocking one
        // would put up the desktop's password prompt. Without it the key goes to the key file.
        const std::string collection = bus ? OpenDefaultCollection(bus.get()) : std::string();
        if (collection.empty())
            return false;
        PlainSession session(bus.get());
        Message call = session.IsOpen() ? NewCall(collection, "org.freedesktop.Secret.Collection", "CreateItem") : nullptr;
        if (!call)
            return false;
        DBusMessageIter args;
        dbus_message_iter_init_append(call.get(), &args);
        const dbus_bool_t replace = TRUE;
        const bool built = AppendProperties(&args) &&
                           AppendContainer(&args, DBUS_TYPE_STRUCT, nullptr, [&](DBusMessageIter* value) {
                               return AppendText(value, DBUS_TYPE_OBJECT_PATH, session.Path()) && AppendBytes(value, "") &&
                                      AppendBytes(value, secret) && AppendText(value, DBUS_TYPE_STRING, "text/plain");
                           }) &&
                           dbus_message_iter_append_basic(&args, DBUS_TYPE_BOOLEAN, &replace);
        Message created = built ? Call(bus.get(), call.get(), "oo") : nullptr;
        if (!created)
            return false;
        DBusMessageIter iter;
        dbus_message_iter_init(created.get(), &iter);
        const std::string item = ReadText(&iter);
        dbus_message_iter_next(&iter);
        const std::string prompt = ReadText(&iter);
        if (prompt != NO_OBJECT) {
            // The service wants the user asked: that is never done for us.
            Call(bus.get(), NewCall(prompt, "org.freedesktop.Secret.Prompt", "Dismiss").get(), "");
            return false;
        }
        return item != NO_OBJECT;
    }

private:
    // The default collection's path when it is there and not locked, else empty.
    static std::string OpenDefaultCollection(DBusConnection* bus)
    {
        Message call = NewCall(SERVICE_PATH, SERVICE_INTERFACE, "ReadAlias");
        DBusMessageIter args;
        if (!call)
            return {};
        dbus_message_iter_init_append(call.get(), &args);
        Message alias = AppendText(&args, DBUS_TYPE_STRING, "default") ? Call(bus, call.get(), "o") : nullptr;
        if (!alias)
            return {};
        DBusMessageIter iter;
        dbus_message_iter_init(alias.get(), &iter);
        const std::string collection = ReadText(&iter);
        if (collection == NO_OBJECT)
            return {};

        Message get = NewCall(collection, DBUS_INTERFACE_PROPERTIES, "Get");
        if (!get)
            return {};
        dbus_message_iter_init_append(get.get(), &args);
        const bool built = AppendText(&args, DBUS_TYPE_STRING, "org.freedesktop.Secret.Collection") &&
                           AppendText(&args, DBUS_TYPE_STRING, "Locked");
        Message locked = built ? Call(bus, get.get(), "v") : nullptr;
        if (!locked)
            return {};
        DBusMessageIter variant;
        dbus_message_iter_init(locked.get(), &iter);
        dbus_message_iter_recurse(&iter, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN)
            return {};
        dbus_bool_t isLocked = TRUE;
        dbus_message_iter_get_basic(&variant, &isLocked);
        return isLocked ? std::string() : collection;
    }

    bool AppendAttributes(DBusMessageIter* iter) const
    {
        return AppendContainer(iter, DBUS_TYPE_ARRAY, "{ss}", [this](DBusMessageIter* dict) {
            for (const auto& attribute : m_attributes) {
                const bool appended = AppendContainer(dict, DBUS_TYPE_DICT_ENTRY, nullptr, [&](DBusMessageIter* entry) {
                    return AppendText(entry, DBUS_TYPE_STRING, attribute.first) &&
                           AppendText(entry, DBUS_TYPE_STRING, attribute.second);
                });
                if (!appended)
                    return false;
            }
            return true;
        });
    }

    // The new item's label and attributes (a{sv}).
    bool AppendProperties(DBusMessageIter* iter) const
    {
        const auto property = [](DBusMessageIter* dict, const char* name, const char* signature, auto fill) {
            return AppendContainer(dict, DBUS_TYPE_DICT_ENTRY, nullptr, [&](DBusMessageIter* entry) {
                return AppendText(entry, DBUS_TYPE_STRING, name) && AppendContainer(entry, DBUS_TYPE_VARIANT, signature, fill);
            });
        };
        return AppendContainer(iter, DBUS_TYPE_ARRAY, "{sv}", [&](DBusMessageIter* dict) {
            return property(dict, "org.freedesktop.Secret.Item.Label", DBUS_TYPE_STRING_AS_STRING,
                            [this](DBusMessageIter* label) { return AppendText(label, DBUS_TYPE_STRING, m_label); }) &&
                   property(dict, "org.freedesktop.Secret.Item.Attributes", "a{ss}",
                            [this](DBusMessageIter* attributes) { return AppendAttributes(attributes); });
        });
    }

    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::string m_label;
    bool m_valid;  // libdbus takes only UTF-8 texts
};

}  // namespace

std::unique_ptr<Keyring> OpenSecretServiceKeyring(const std::string& company, const std::string& application)
{
    return std::make_unique<SecretServiceKeyring>(company, application);
}

}  // namespace platform

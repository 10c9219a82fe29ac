// The X server's view of the program under test: its shown top-level windows, their sizes, closing
// one as a window manager's close button does, and keys pressed in one.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OvTest {

// Looks at and drives another program's windows through an xcb connection of its own. A caller
// checks usable() first, takes ids from shownWindows(), and hands them to the methods that
// measure, focus, close or type into a window. Queries wait for the server's reply, while the
// commands only send and flush, so their return does not mean that the program has reacted yet.
// The root window and the atoms found by the constructor are shared by the later calls.
struct XWindow
{
    xcb_window_t id;
    std::string title;
};

// A connection to the display in DISPLAY; usable() is false without one.
class XScreen
{
public:
    XScreen()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        // xcb_connect gives a connection object even on failure, so the error has to be asked for.
        // Returning here leaves m_root at 0, which usable() reports, and the destructor still has
        // an object to release.
        if (xcb_connection_has_error(m_connection))
            return;
        // The iterator starts at the first screen. The screen number that DISPLAY may name is not
        // asked for, as the second argument of xcb_connect is null.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        m_netName = atom("_NET_WM_NAME");
    }
    ~XScreen() { xcb_disconnect(m_connection); }
    // The destructor disconnects, so a copy would release the same connection twice.
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool usable() const { return m_root != 0; }

    // The viewable children of the root window with their titles.
    std::vector<XWindow> shownWindows() const
    {
        std::vector<XWindow> out;
        // xcb allocates replies with malloc and leaves them to the caller, hence std::free as the
        // deleter. With no error pointer passed, a failed request shows up just as a null reply.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr),
            &std::free);
        if (!tree)
            return out;
        // The ids lie inside the tree reply and are valid only while it lives, so they are not
        // freed on their own.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr),
                &std::free);
            // A window can vanish between the tree query and this one. Its reply is then null and
            // it is skipped, without failing the whole list.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            // _NET_WM_NAME holds UTF-8 and is preferred; the older WM_NAME serves windows that do
            // not set it.
            std::string title = text(children[i], m_netName);
            if (title.empty())
                title = text(children[i], XCB_ATOM_WM_NAME);
            out.push_back({ children[i], title });
        }
        return out;
    }

    // Asks the window to close through the window-manager protocol.
    void close(xcb_window_t window) const
    {
        xcb_client_message_event_t event;
        // The struct is sent as raw bytes, so the data words not set below must go out as zeros.
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        // Format 32 makes the data five 32-bit words: the first names the protocol message, the
        // second carries its timestamp.
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_delete;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events it selected.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&event));
        // xcb buffers requests, so without the flush the message could wait here until some later
        // call.
        xcb_flush(m_connection);
    }

    // The window's inner size; 0 by 0 when it is gone.
    std::pair<int, int> size(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
            &std::free);
        return reply ? std::pair<int, int>(reply->width, reply->height) : std::pair<int, int>();
    }

    // Gives the window the keyboard focus, as a click on it would.
    void focus(xcb_window_t window) const
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // Presses and releases the key of keysym in the window with the
    // modifiers held (XCB_MOD_MASK_CONTROL and the like).
    void press(xcb_window_t window, xcb_keysym_t keysym, std::uint16_t modifiers) const
    {
        const xcb_keycode_t code = keycode(keysym);
        for (const std::uint8_t type : { XCB_KEY_PRESS, XCB_KEY_RELEASE }) {
            xcb_key_press_event_t event;
            std::memset(&event, 0, sizeof event);
            event.response_type = type;
            event.detail = code;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = window;
            event.child = XCB_NONE;
            // The modifiers travel as state bits in both events; no modifier key is itself
            // pressed, so none is left held down.
            event.state = modifiers;
            event.same_screen = 1;
            // The mask picks the clients that selected this kind of key event on the window.
            // Propagation is 0, so the event does not pass on to a parent window.
            xcb_send_event(m_connection, 0, window,
                type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                reinterpret_cast<const char*>(&event));
        }
        xcb_flush(m_connection);
    }

private:
    // The first key that types keysym without a modifier; 0 when none does.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        // Both ends count, so keycodes 8 to 255 give 248 keys, which still fits the 8-bit count of
        // the request.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
            xcb_get_keyboard_mapping_reply(m_connection,
                xcb_get_keyboard_mapping(
                    m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
                nullptr),
            &std::free);
        if (!reply)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int i = 0; i < count; ++i) {
            // The table has one row of keysyms_per_keycode symbols for each key, the unmodified
            // symbol first. With 7 per key and a lowest code of 8, keycode 38 is row 30 and is
            // read at index 210.
            if (syms[i * reply->keysyms_per_keycode] == keysym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + i);
        }
        return 0;
    }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 means the atom is created if the name is not yet known, so XCB_ATOM_NONE comes
        // back only when the request fails.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection,
                xcb_intern_atom(
                    m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    std::string text(xcb_window_t window, xcb_atom_t property) const
    {
        // The length is counted in 32-bit units, so 1024 reads at most 4096 bytes and a longer
        // value is cut. An unset property gives an empty string, which sends shownWindows() to its
        // second choice.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection,
                xcb_get_property(
                    m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        if (!reply)
            return std::string();
        // The value has no terminating zero, so its length must be passed along.
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
    xcb_atom_t m_netName = XCB_ATOM_NONE;
};

} // namespace OvTest

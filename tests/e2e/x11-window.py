#!/usr/bin/python3
"""Looks at an application's top-level X windows and asks one to close.

Used by the end-to-end harness under Xvfb, where no window manager runs:
  x11-window.py list PID      -> JSON list of {id, title, mapped, deletable}
  x11-window.py close WINDOW  -> sends WM_DELETE_WINDOW, as a close button does
The title is the GTK window title (_NET_WM_NAME, else WM_NAME).
"""
import json
import sys

from Xlib import X, Xatom, display, error, protocol


def top_level_windows(conn, pid):
    root = conn.screen().root
    net_wm_pid = conn.intern_atom('_NET_WM_PID')
    net_wm_name = conn.intern_atom('_NET_WM_NAME')
    utf8 = conn.intern_atom('UTF8_STRING')
    found = []
    for window in root.query_tree().children:
        try:
            owner = window.get_full_property(net_wm_pid, Xatom.CARDINAL)
            if owner is None or int(owner.value[0]) != pid:
                continue
            name = window.get_full_property(net_wm_name, utf8)
            if name is not None:
                raw = name.value
                title = raw.decode('utf-8', 'replace') if isinstance(raw, bytes) else str(raw)
            else:
                title = window.get_wm_name() or ''
            protocols = [conn.get_atom_name(atom) for atom in (window.get_wm_protocols() or [])]
            found.append({
                'id': window.id,
                'title': title,
                'mapped': window.get_attributes().map_state == X.IsViewable,
                'deletable': 'WM_DELETE_WINDOW' in protocols,
            })
        except (error.BadWindow, error.BadDrawable):
            continue  # the window went away while we looked at it
    return found


def request_close(conn, window_id):
    window = conn.create_resource_object('window', window_id)
    wm_protocols = conn.intern_atom('WM_PROTOCOLS')
    wm_delete = conn.intern_atom('WM_DELETE_WINDOW')
    message = protocol.event.ClientMessage(
        window=window,
        client_type=wm_protocols,
        data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]),
    )
    window.send_event(message, event_mask=X.NoEventMask)
    conn.sync()


def main(argv):
    if len(argv) != 3 or argv[1] not in ('list', 'close'):
        sys.stderr.write('usage: x11-window.py list PID | close WINDOW_ID\n')
        return 2
    try:
        target = int(argv[2], 0)
    except ValueError:
        sys.stderr.write('not a number: %r\n' % argv[2])
        return 2
    conn = display.Display()
    try:
        if argv[1] == 'list':
            print(json.dumps(top_level_windows(conn, target)))
        else:
            request_close(conn, target)
            print(json.dumps({'sent': target}))
    finally:
        conn.close()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

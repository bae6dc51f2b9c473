// shortcut: being written.

// unpack: being written.

// file_writer: being written.

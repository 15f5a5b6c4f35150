// (the dialog is tested in its own program: it needs a widget application)

// The application object lives here once the windowing layer exists.

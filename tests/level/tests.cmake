# level tests

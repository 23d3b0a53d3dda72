# cells tests

-- The ledger application's database (PostgreSQL): three accounts whose
-- balances never go below zero.
DROP TABLE IF EXISTS accounts;
CREATE TABLE accounts (
  name VARCHAR(30) PRIMARY KEY,
  balance NUMERIC(12, 2) NOT NULL CHECK (balance >= 0)
);
INSERT INTO accounts (name, balance) VALUES ('Alice', 100.00), ('Bob', 50.00), ('O''Brien', 75.00);

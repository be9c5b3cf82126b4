-- The sample application's database: customers and their orders.
-- scripts/demo loads it with sqlite3 into the demo's directory on first start.
-- Texts are VARCHAR(40): a TEXT column is read in pieces by the Sybase
-- driver, where the page reads whole values.
CREATE TABLE customers (
  id   INTEGER PRIMARY KEY,
  name VARCHAR(40) NOT NULL,
  city VARCHAR(40) NOT NULL
);
CREATE TABLE orders (
  id          INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  item        VARCHAR(40) NOT NULL,
  quantity    INTEGER NOT NULL
);
INSERT INTO customers VALUES
  (1, 'Ann Baker', 'Leeds'),
  (2, 'Bob Carter', 'York'),
  (3, 'O''Brien', 'Cork'),
  (4, 'Dora Evans', 'Bath');
INSERT INTO orders VALUES
  (101, 1, 'tea', 2),
  (102, 1, 'cups', 6),
  (103, 2, 'teapot', 1),
  (104, 3, 'jam', 3),
  (105, 3, 'bread', 1),
  (106, 3, 'butter', 2);
